// The About window: two lines on what the program computes, the maker's web site
// as a link, and a word of thanks. Created hidden at start; the popup menu shows it.
#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

class QLabel;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* owner);
  ~TForm1() override;

  // What "О программе" does: shows the window, placed as below, and brings it
  // to the front. A window that is already open is only raised; a minimised one
  // stays minimised.
  void Show();

  // Opens the maker's home page in the default browser. Fire and forget: the
  // user learns nothing when no browser is there.
  void Label4Click();

  // Null until the window is first shown: the start-up sequence creates the
  // window, and most runs never show it.
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;

  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  static constexpr QSize kDesignedSize{357, 136};

  void Place();
  // The size hints that keep the frame fixed and still let it be maximised.
  void RefuseResizing();
  // The link's colour for the window's current palette.
  void FollowPalette();
  void BuildContents();

  std::unique_ptr<Ui::TForm1> ui_;
  bool placed_ = false;
  bool label4Pressed_ = false;
};

// The one About window, owned by the main window; null before the start-up
// sequence creates it.
extern TForm1* Form1;

// Start-up step: builds the About window hidden, owned by the main window.
void CreateAboutWindow(QWidget* owner);

namespace reactance {

// The site as the link shows it ("Example.org") and the address it opens.
QString SiteCaption();
QUrl SiteHomePage();

// Where a window of the given outer size goes when it is centred on a work
// area: the area's corner plus half its size less half the window's size, each
// half rounded down on its own (1280 across and 359 wide give 640 - 179 = 461,
// where halving the difference would give 460).
QPoint CentredOn(const QRect& workArea, const QSize& outerSize);

// Where a window that was left on one monitor reappears on another: the same
// offset from the monitor's corner, pulled back inside its right and bottom edges.
QPoint MovedToMonitor(const QRect& frame, const QRect& fromMonitor, const QRect& toMonitor);

// The link's colour: pure blue where it reads well on the window's colour, as
// designed; on a dark window the palette's own link colour (or its text colour).
QColor LinkColour(const QPalette& palette);

}  // namespace reactance
