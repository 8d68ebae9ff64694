#pragma once
// The scales a layout test runs at: one data row each, in a column "scale".

#include <QTest>

inline void addScaleRows()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}
