#pragma once

class QWidget;

namespace forms {

// Shows the first writable open of an older base in a progress box: what is being made and
// how far it is, the window kept drawn. "Бас тарту" opens the base without that object (it is
// made on the next start). Registered while the given window lives; a quick open shows nothing.
class UpgradeBox {
public:
    explicit UpgradeBox(QWidget* parent);
    ~UpgradeBox();
    UpgradeBox(const UpgradeBox&) = delete;
    UpgradeBox& operator=(const UpgradeBox&) = delete;
};

}  // namespace forms
