// Typing into a long field and into a selector's edit part of the real main
// window, offscreen: one key and its Backspace per iteration, with the edit
// repainted after each, at several text lengths. Under
//   valgrind --tool=callgrind --toggle-collect='*UserKey*' typing_bench
//   --benchmark_filter=Field/30000
// the instructions of one key are the inclusive cost of UserKey over its calls.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QtGlobal>

#include "Application.hpp"
#include "Unit4.hpp"
#include "UnitComboBox.hpp"

namespace {

TForm4* Form() {
  static TForm4* form = [] {
    auto* created = new TForm4;
    created->show();
    QApplication::processEvents();
    return created;
  }();
  return form;
}

// One key as a user types it: slowly enough for the edit to be repainted
// before the next.
void UserKey(QWidget* target, QLineEdit* edit, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
  edit->repaint();
  QApplication::processEvents();
}

void TypeAndErase(benchmark::State& state, QWidget* target, QLineEdit* edit) {
  const auto length = static_cast<qsizetype>(state.range(0));
  QString text(length, u'7');
  edit->setText(text);
  target->setFocus();
  edit->end(false);
  // The first keys load the glyphs and lay the text out for the first time.
  for (int warm = 0; warm < 2; ++warm) {
    UserKey(target, edit, Qt::Key_8, QStringLiteral("8"));
    UserKey(target, edit, Qt::Key_Backspace, QString());
  }
  for (auto _ : state) {
    UserKey(target, edit, Qt::Key_8, QStringLiteral("8"));
    UserKey(target, edit, Qt::Key_Backspace, QString());
  }
  if (edit->text().size() != length) state.SkipWithError("the text lost characters");
  state.SetItemsProcessed(2 * state.iterations());  // keys per second
  edit->clear();
}

void Field(benchmark::State& state) {
  QLineEdit* edit = Form()->Edit(1);
  TypeAndErase(state, edit, edit);
}

void Selector(benchmark::State& state) {
  TUnitComboBox* box = Form()->ComboBox(1);
  TypeAndErase(state, box, box->lineEdit());
}

BENCHMARK(Field)->Arg(1000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(Selector)->Arg(1000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  reactance::ui::TApplication application(argc, argv);
  // A blinking caret repaints on its own timer, which would count against the
  // keys, the more the slower the run (under callgrind, a great deal).
  QApplication::setCursorFlashTime(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
