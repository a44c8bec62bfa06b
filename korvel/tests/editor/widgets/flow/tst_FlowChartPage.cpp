// The source page keeps a flow-chart view of the sample chart, hidden, left of
// its code editor.
#include "FlowTestSupport.h"
#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"

#include <QGraphicsView>
#include <QSplitter>
#include <QTemporaryDir>

// Opens a small C file through a real main window and checks the page that comes back from the
// outside in: the splitter and its two widgets, then the view's settings, then the scene the view
// shows.
class TestFlowChartPage : public QObject
{
    Q_OBJECT
private slots:
    void thePageKeepsTheSampleChartHidden();
};

void TestFlowChartPage::thePageKeepsTheSampleChartHidden()
{
    PromptRecorder prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("main.c");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int main(void)\n{\n    return 0;\n}\n");
    // Closing flushes the buffered text to disk, so the window reads the whole file.
    file.close();
    MainWindow window;
    window.resize(900, 600);
    window.show();
    // The factory has to be in place before openFile(), so that the page made for a "c" file is a
    // FlowChart.
    window.setPageFactory(QStringLiteral("c"), FlowChart::create);
    auto *page = qobject_cast<FlowChart *>(window.openFile(path));
    QVERIFY(page);

    auto *splitter = page->findChild<QSplitter *>();
    QVERIFY(splitter);
    QCOMPARE(splitter->count(), 2);
    auto *view = qobject_cast<QGraphicsView *>(splitter->widget(0));
    QVERIFY(view);
    QCOMPARE(splitter->widget(1), page->codeEditor());
    // isHidden() reads the view's own flag, while isVisible() on the editor also needs every
    // parent shown, hence window.show() above.
    QVERIFY(view->isHidden());
    QVERIFY(page->codeEditor()->isVisible());
    QCOMPARE(view->viewport()->pos(), QPoint(10, 10));
    QCOMPARE(view->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(view->frameShape(), QFrame::NoFrame);

    auto *scene = qobject_cast<FlowScene *>(view->scene());
    QVERIFY(scene);
    QCOMPARE(scene->parent(), page);
    QCOMPARE(describe(scene->root()), QString("{Action1(); [Action2(); | [Action5(); | Action6();]] Action4();}"));
    verifyInStep(SampleLanes(scene).body);
}

QTEST_MAIN(TestFlowChartPage)
#include "tst_FlowChartPage.moc"
