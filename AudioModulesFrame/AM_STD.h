// The foundation in one include: formatting, log, assertions, scanning,
// tracked allocation and text helpers.
#pragma once

#include "AudioModulesFrame/AM_Exception.h"
#include "AudioModulesFrame/AM_STD_Format.h"
#include "AudioModulesFrame/AM_STD_Log.h"
#include "AudioModulesFrame/AM_STD_Memory.h"
#include "AudioModulesFrame/AM_STD_Scanf.h"
#include "AudioModulesFrame/AM_STD_Text.h"
#include "AudioModulesFrame/AM_String.h"
