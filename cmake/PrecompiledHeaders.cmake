# The library headers that nearly every file includes, compiled once per target instead of once per
# file. ccache keeps caching with them (its sloppiness pch_defines,time_macros is set above).
set(QUELBROOK_COMMON_HEADERS
    <QCoroFuture> <QCoroTask> <QDateTime> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QVariant> <QWidget> <QLabel> <QPushButton>
    <QVBoxLayout> <nlohmann/json.hpp>
    <algorithm> <functional> <memory> <optional> <stdexcept> <vector>)
set(QUELBROOK_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy>)

function(quelbrook_precompile target)
  target_precompile_headers(${target} PRIVATE ${QUELBROOK_COMMON_HEADERS} ${ARGN})
endfunction()
