#pragma once
// Text and image boxes: everything the game shows besides plain fills. The
// one header the screens include for their widgets: the boxes (box.h,
// text_box.h, image_box.h) and what they draw from, the game's font
// (fonts.h, text_render.h) and its pictures (pictures.h). It brings, as it
// always has, what the screens use beside them: the errors and the clock
// (platform/system.h), the typed text (form/text.h) and the files.
#include "form/text.h"
#include "platform/files.h"
#include "platform/system.h"
#include "view/box.h"
#include "view/fonts.h"
#include "view/image_box.h"
#include "view/pictures.h"
#include "view/text_box.h"
#include "view/text_render.h"
