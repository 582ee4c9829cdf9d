#include "ui/UnicodeInputBox.h"

namespace qm {

bool UnicodeInputBox::onChar(char16_t)
{
    return false;
}

} // namespace qm
