#pragma once

class QWidget;

namespace dialogs {

// The indicator editor with its feeder picker and feeder sign editor, as both
// monitors create them once at start (f_objects, f_incl, f_prop_fider).
void CreateEditorDialogs(QWidget* parent);
// Releases them again; nothing when they were not created.
void DestroyEditorDialogs();

}  // namespace dialogs
