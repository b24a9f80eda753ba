/*
 * Creates the three editor dialogs under one parent into their shared pointers, and deletes them
 * again, nulling each pointer so that a repeated destroy deletes nothing.
 */
#include "editor_dialogs.h"

#include "u_incl.h"
#include "u_objects.h"
#include "u_prop_fider.h"

namespace dialogs {

void CreateEditorDialogs(QWidget* parent) {
    f_incl = new Tf_incl(parent);
    f_objects = new Tf_objects(parent);
    f_prop_fider = new Tf_prop_fider(parent);
}

void DestroyEditorDialogs() {
    delete f_objects;
    f_objects = nullptr;
    delete f_prop_fider;
    f_prop_fider = nullptr;
    delete f_incl;
    f_incl = nullptr;
}

}  // namespace dialogs
