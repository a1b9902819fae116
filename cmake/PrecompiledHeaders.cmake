# The library headers that nearly every file includes, compiled once per target instead of once per
# file: a build from nothing then costs about a fifth less CPU time. A precompiled header differs
# from one build folder to the next, though, so with it ccache can no longer share results across
# clones and work trees; it is therefore on by default only where ccache is not used, and CI turns
# it on for its clean builds.
if(CCACHE_PROGRAM)
  set(QUELBROOK_PCH_DEFAULT OFF)
else()
  set(QUELBROOK_PCH_DEFAULT ON)
endif()
option(QUELBROOK_PCH "Precompile the common library headers" ${QUELBROOK_PCH_DEFAULT})

set(QUELBROOK_COMMON_HEADERS
    <QCoroFuture> <QCoroTask> <QDateTime> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QVariant> <QWidget> <QLabel> <QPushButton>
    <QVBoxLayout> <nlohmann/json.hpp>
    <algorithm> <functional> <memory> <optional> <stdexcept> <vector>)
set(QUELBROOK_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy>)

function(quelbrook_precompile target)
  if(QUELBROOK_PCH)
    target_precompile_headers(${target} PRIVATE ${QUELBROOK_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()
