// What one repaint of a text field inside a large dialog costs, with the dialog's shadow as
// the station draws it (a sibling painted from the cached shadow image) and, for
// comparison, as a blur effect on the whole frame.
//
// Run: build/benchmarks/bench_dialog_repaint   (offscreen; a RelWithDebInfo or Release build)
//      add --benchmark_repetitions=5 to compare medians on a busy machine
//
// A 1280 x 792 dialog frame holds one of the station's text fields; every iteration
// repaints that field, as a caret blink or a hover does.
//   BM_FieldRepaint/0   the frame's shadow from the cached shadow painter
//   BM_FieldRepaint/1   the same frame with a QGraphicsDropShadowEffect (the old way)

#include "design/atoms/app_textfield_atom.h"
#include "app/core/values/text_controller.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/theme/app_look.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorda;

struct DialogScene
{
    std::unique_ptr<QWidget> layer;
    AppTextfieldAtom *field = nullptr;
    TextController controller{QStringLiteral("12,50")};

    explicit DialogScene(bool blurEffect)
    {
        layer = std::make_unique<QWidget>();
        layer->resize(1366, 900);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        field = new AppTextfieldAtom(&controller);
        field->setLabel(QStringLiteral("Valor"));
        column->addWidget(field);
        column->addStretch(1);
        AppDialogShellOptions options;
        options.title = QStringLiteral("Pagamento");
        options.content = content;
        options.width = 1280;
        options.maxHeight = 792;
        options.expandContentWidget = true;
        auto *shell = new AppDialogShell(options, layer.get());
        shell->setGeometry(43, 54, 1280, 792);
        if (blurEffect) {
            auto *effect = new QGraphicsDropShadowEffect(shell);
            effect->setColor(QColor::fromRgba(0x2E101828));
            effect->setOffset(0, 20);
            effect->setBlurRadius(48);
            shell->setGraphicsEffect(effect);
        }
        layer->show();
        QCoreApplication::processEvents();
    }
};

void BM_FieldRepaint(benchmark::State &state)
{
    DialogScene scene(state.range(0) != 0);
    for (auto _ : state)
        scene.field->repaint();
    state.SetLabel(state.range(0) != 0 ? "blur effect on the frame" : "cached shadow painter");
}
BENCHMARK(BM_FieldRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
