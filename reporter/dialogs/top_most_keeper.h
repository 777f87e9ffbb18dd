// Keeps a dialog above the windows that the failing program opens while it is shown: the
// program's windows present at the start are left alone; a later one that takes the focus or
// comes above the dialog makes the dialog take the foreground back.
#ifndef REPORTER_DIALOGS_TOP_MOST_KEEPER_H_
#define REPORTER_DIALOGS_TOP_MOST_KEEPER_H_

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "reporter/ui/x11_client_windows.h"

class QWidget;

namespace zentralog {

class TTopMostKeeper final : public QObject {
 public:
  // Starts watching for `dialog` the windows of process `program`. Without a window manager
  // that publishes its clients it does nothing.
  TTopMostKeeper(QWidget* dialog, std::uint32_t program);

 private:
  void tick();
  bool isLaterWindowOfProgram(TX11Window window);

  QWidget* dialog_;
  std::uint32_t program_;
  std::unique_ptr<TX11ClientWindows> windows_;
  std::set<TX11Window> initial_;
  std::map<TX11Window, bool> ofProgram_;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_TOP_MOST_KEEPER_H_
