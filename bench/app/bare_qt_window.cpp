// The peer of korvanscan's start-up and resident memory: the least a Qt
// Widgets program of the same toolkit costs. It shows one empty window of the
// instrument's screen size, prints "painted" once its first paint has run and
// then idles until it is ended, so the caller can read its memory.

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::black);
        if (!painted_) {
            painted_ = true;
            std::puts("painted");
            std::fflush(stdout);
        }
    }

  private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(800, 600);
    window.show();
    return application.exec();
}
