#include "editor_dialogs.h"

#include "u_incl.h"
#include "u_limits.h"
#include "u_objects.h"
#include "u_prop_fider.h"

void CreateEditorDialogs(QWidget* parent) {
    f_incl = new Tf_incl(parent);
    f_prop_fider = new Tf_prop_fider(parent);
    f_objects = new Tf_objects(parent);
}

void DestroyEditorDialogs() {
    delete f_objects;
    f_objects = nullptr;
    delete f_prop_fider;
    f_prop_fider = nullptr;
    delete f_incl;
    f_incl = nullptr;
}

void CreateSharedDialogs(QWidget* parent) {
    f_limits = new Tf_limits(parent);
    CreateEditorDialogs(parent);
}

void DestroySharedDialogs() {
    DestroyEditorDialogs();
    delete f_limits;
    f_limits = nullptr;
}
