#pragma once
// Silencing every bell at once, as a route that has started working does
// with its start bell: StopBells of the bells themselves.
#include "alarms/alarm_bells.h"
