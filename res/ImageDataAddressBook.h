// The address book's recipient-class badges as PNG bytes (generated into
// ImageDataAddressBook.cpp).
#pragma once

#include "GuiResources.h"

extern const IMAGERESOURCE BadgeToImage;
extern const IMAGERESOURCE BadgeCcImage;
extern const IMAGERESOURCE BadgeBccImage;
