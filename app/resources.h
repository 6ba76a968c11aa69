// The program's resources as the framework takes them: the dialogs, the string
// and the images of res/, and the context menu built from its command rows.
#pragma once

#include "platform/framework/resources.h"

const CResourceSet& ProgramResources();
