// The tables of res/, which ProgramResources() (res/resources.cpp) hands over.
#pragma once

#include <span>

#include "platform/framework/resources.h"

std::span<const CDialogTemplate> ProgramDialogs();
std::span<const CMenuTemplate> ProgramMenus();
std::span<const CStringResource> ProgramStrings();
std::span<const CImageResource> ProgramImages();
