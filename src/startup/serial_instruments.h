#pragma once
// The serial instruments' links (inverter telegram, DCON modules, the analog
// output module, Modbus ASCII) get the tables and queues they work on before
// the field-bus windows load, and close their ports at the end of the run.
namespace granary {

class Station;

void BindSerialInstruments(Station& station);
void UnloadSerialInstruments(Station& station);

}  // namespace granary
