// The compose view's status bar prompts: one string per control, under the
// control's own id.
#pragma once

// Registers the prompts with the GUI layer's string table (once).
void RegisterComposeStrings();
