#pragma once
// The feed graph of a route: for each item of its list 4, the other items of
// the route that feed it.
namespace granary {

struct Tables;

// Node k is position k of list 4; its feeders are the route's other items
// whose successor links hold node k's full code, each once, in list order.
// A node keeps at most 12 feeders; further ones are not recorded.
void BuildRouteGraph(Tables& tables, int route);

}  // namespace granary
