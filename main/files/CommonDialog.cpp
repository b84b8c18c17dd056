#include "main/files/CommonDialog.h"

bool CommonDialog::show(platform::FileDialogs::Mode mode) {
    const auto chosen = m_dialogs.Show({mode, DialogTitle, Filter, Flags, FileName});
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}
