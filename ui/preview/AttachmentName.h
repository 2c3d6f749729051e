// Rules for the attachment name a user types in the property dialog. The name
// becomes a file name when the resized files are saved into a folder and when
// the mail program receives a copy under it, so it must stay one name.
#pragma once

#include "CString.h"

// False when the name holds a folder separator ('/', or '\', which separates
// folders on the systems many recipients use) or a control character (C0, DEL
// or C1), any of which would let a saved copy land outside its folder or
// garble the name in a mail.
bool IsAcceptableAttachmentName(const char* name);

// The name without its extension: the part from the last dot on is removed; a
// name without a dot stays whole.
CString AttachmentNameStem(const CString& name);
