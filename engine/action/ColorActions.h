// The actions on a node's look (fades and tint), in one include.
#pragma once

#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/FadeTo.h"
#include "engine/action/TintTo.h"
