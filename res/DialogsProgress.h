// Dialog templates of the progress window (134) and the load-error list (135).
#pragma once

#define IDD_RESIZEING 134
#define IDD_LOADERR 135
#define IDC_RESIZE_FILENAME 1027
#define IDC_RESIZE_PROGRESS 1028
#define IDC_LOADERR_LIST 1029

// The progress window's count of photos in a batch ("which of how many").
#define IDC_RESIZE_COUNT 1900

// Registers both templates with the GUI layer; called once at start-up.
void RegisterProgressDialogResources();
