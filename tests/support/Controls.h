#pragma once
// For tests only: a control looked up by id that may be missing or of another type, to
// check that it is. Program code uses Control<T>/Ctl<T>, which fail loudly instead.

#include "ui/LayoutHelpers.h"

#include <QWidget>

namespace kestrune {

template <class T> T* FindControlAs(QWidget* dialog, int id)
{
    return qobject_cast<T*>(FindControl(dialog, id));
}

} // namespace kestrune
