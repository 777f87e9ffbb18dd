// A Qt Widgets program that carries the reporter. It shows a login window whose password
// field has the focus, then lets an exception escape on the thread its first argument names:
// "gui" (the GUI thread), "worker" (another thread while the GUI thread runs its event
// loop) or "blocked" (another thread while the GUI thread waits for it).
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>
#include <string_view>
#include <thread>

class TLoginWindow : public QWidget {
  Q_OBJECT

 public:
  TLoginWindow() {
    setWindowTitle(QStringLiteral("Entrada no sistema"));
    auto* layout = new QVBoxLayout(this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setText(QStringLiteral("sé cret"));
    layout->addWidget(new QLineEdit(QStringLiteral("operador"), this));
    layout->addWidget(password_);
  }

  void focusPassword() { password_->setFocus(); }

 private:
  QLineEdit* password_ = nullptr;
};

namespace {

[[noreturn, gnu::noinline]] void raiseLoginFailure() {
  throw std::runtime_error("login refused");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string_view thread = argc > 1 ? argv[1] : "";
  TLoginWindow window;
  window.show();
  QApplication::setActiveWindow(&window);
  window.focusPassword();
  QApplication::processEvents();
  if (thread == "gui") {
    raiseLoginFailure();
  }
  // An exception escaping another thread ends that thread only; the program then ends by
  // itself.
  if (thread == "blocked") {
    std::thread(raiseLoginFailure).join();
    return 0;
  }
  if (thread == "worker") {
    std::thread worker;
    std::thread waiter;
    QTimer::singleShot(0, [&worker, &waiter] {
      worker = std::thread(raiseLoginFailure);
      waiter = std::thread([&worker] {
        worker.join();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
      });
    });
    const int code = QApplication::exec();
    waiter.join();
    return code;
  }
  return 2;
}

#include "window_texts_probe.moc"
