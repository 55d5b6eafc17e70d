// The actions made of actions (delay, sequence, spawn, repeat, repeat forever), in one
// include.
#pragma once

#include "engine/action/DelayTime.h"
#include "engine/action/Repeat.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
