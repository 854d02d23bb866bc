// The pop-up's list shows whole rows only, each as wide as the list, and the
// current item among them.
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/PopUpButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

struct ListCase {
    const char* name;
    int current;
    // Where the box stands: its top as a fraction of the screen's height
    // (low on the screen, the list meets the screen's edge).
    double height;
};

} // namespace

TEST(PopUpButton, ListShowsWholeRowsWithTheCurrentItemInView)
{
    const ListCase cases[] = {
        {"first item, box at the top", 0, 0.05},
        {"middle item, box at the top", 17, 0.05},
        {"item near the end, box at the top", 25, 0.05},
        {"last item, box at the top", 34, 0.05},
        {"item near the end, box in the middle", 25, 0.45},
        {"item near the end, box low on the screen", 25, 0.8},
        {"first item, box low on the screen", 0, 0.8},
    };
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(screen);
        PopUpButton box(&window);
        box.setFont(KitFont::system(12));
        for (int i = 0; i < 35; ++i)
            box.addItem(QStringLiteral("Scene %1 — Category").arg(i + 1));
        box.setMaxVisibleItems(14);
        box.setCurrentIndex(c.current);
        box.move(40, int(screen.height() * c.height));
        window.show();
        box.showPopup();
        QCoreApplication::sendPostedEvents();

        QAbstractItemView* list = box.view();
        ASSERT_TRUE(list->isVisible());
        const QRect viewport = list->viewport()->rect();
        const QRect current = list->visualRect(box.model()->index(c.current, 0));
        EXPECT_TRUE(viewport.contains(current)) << "current row " << current.top() << "-" << current.bottom()
                                                << " in a list of height " << viewport.height();
        // Every row that shows at all shows whole: the one at the top edge
        // and the one at the bottom edge.
        for (const QPoint edge : {viewport.topLeft(), viewport.bottomLeft()}) {
            const QModelIndex row = list->indexAt(edge + QPoint(4, 0));
            if (!row.isValid())
                continue;
            const QRect rect = list->visualRect(row);
            EXPECT_TRUE(viewport.contains(rect))
                << "row " << row.row() << " at " << rect.left() << "," << rect.top() << " " << rect.width() << "x"
                << rect.height() << " in a list of " << viewport.width() << "x" << viewport.height();
        }
        box.hidePopup();
    }
}
