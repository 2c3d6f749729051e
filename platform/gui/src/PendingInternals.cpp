// Internal parts not written yet.
#include "GuiInternal.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
namespace gui {
}
