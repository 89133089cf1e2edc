// The foundation in one include: formatting, log, assertions, scanning,
// tracked allocation and text helpers.
#pragma once

#include "AudioModulesFrame/foundation/AM_Exception.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_String.h"
