// PScript, the script language of preset texts, in one include: the name
// tables, the object paths, the parameter manager's keywords, the compiler and the
// machine.
#pragma once

#include "AudioModulesFrame/framework/AM_ParamKeyWords.h"
#include "AudioModulesFrame/framework/AM_ScriptCompiler.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"
#include "AudioModulesFrame/framework/AM_ScriptSymbols.h"
