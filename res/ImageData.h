// The program's pictures as PNG bytes (generated into ImageData.cpp).
#pragma once

#include "GuiResources.h"

extern const IMAGERESOURCE ProgramIconImage;
extern const IMAGERESOURCE AboutIconImage;
extern const IMAGERESOURCE ToolBarStripImage;
