// The actions that act at once (show, hide, toggle, remove, place, calls), in one include.
#pragma once

#include "engine/action/CallFunc.h"
#include "engine/action/CallFuncN.h"
#include "engine/action/Hide.h"
#include "engine/action/Place.h"
#include "engine/action/RemoveSelf.h"
#include "engine/action/Show.h"
#include "engine/action/ToggleVisibility.h"
