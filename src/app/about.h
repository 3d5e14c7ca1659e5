#pragma once
// The about box `about`: the program's title, version and a link to its home page. Opened
// modally from the main window; Enter and Esc press its OK button, which unloads it.
#include "platform/ui/form.h"

namespace app {

class About : public ui::Form {
  Q_OBJECT
 public:
  explicit About(QWidget* parent = nullptr);

 private:
  void cmdOK_Click();
  void Label5_Click();
};

}  // namespace app
