// The easing curves and the eased-action wrappers, in one include.
#pragma once

#include "engine/action/ActionEase.h"
#include "engine/action/Easing.h"
