// The tables of res/, which ProgramResources() (app/resources.cpp) hands over.
#pragma once

#include <span>

#include "platform/framework/resources.h"

std::span<const CDialogTemplate> ProgramDialogs();
std::span<const CStringResource> ProgramStrings();
std::span<const CImageResource> ProgramImages();
