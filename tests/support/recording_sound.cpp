#include "support/recording_sound.h"
