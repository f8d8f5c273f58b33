// The floor to measure the calculator against: one tab widget with a few line
// edits, nothing else.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTabWidget tabs;
  tabs.resize(402, 130);
  for (int page = 0; page < 4; ++page) {
    auto* sheet = new QWidget;
    for (int field = 0; field < 3; ++field) {
      auto* edit = new QLineEdit(sheet);
      edit->setGeometry(8 + field * 120, 8, 110, 24);
    }
    tabs.addTab(sheet, QStringLiteral("Tab %1").arg(page + 1));
  }
  tabs.show();
  return application.exec();
}
