/*
 * Does the arithmetic of the adjust panel and keeps its input rules, without widgets. The preview
 * and the count to save both go through ammoAdjustResult(), so they agree on the outcome. The
 * amount is held as text and parsed by amount() at each use; canSave(), goesBelowZero() and
 * result() build on that parse.
 */
#include "app/ui/widgets/ammo/ammo_adjust_state.h"

#include "app/ui/format.h"

#include <algorithm>

namespace ui {

namespace {

const QString minusSign = QStringLiteral(" \u2212 ");
const QString arrow = QStringLiteral(" \u2192 ");

} // namespace

qint64 ammoAdjustResult(qint64 current, AmmoAdjustMode mode, qint64 amount)
{
    switch (mode) {
    case AmmoAdjustMode::add:
        return std::max<qint64>(current + amount, 0);
    case AmmoAdjustMode::subtract:
        return std::max<qint64>(current - amount, 0);
    case AmmoAdjustMode::set:
        break;
    }
    return std::max<qint64>(amount, 0);
}

QString ammoAdjustPreview(qint64 current, AmmoAdjustMode mode, std::optional<qint64> amount)
{
    const QString count = formatInt(current);
    if (mode == AmmoAdjustMode::set)
        return count + arrow + (amount ? formatInt(ammoAdjustResult(current, mode, *amount)) : QStringLiteral("?"));
    const QString sign = mode == AmmoAdjustMode::add ? QStringLiteral(" + ") : minusSign;
    if (!amount)
        return count + sign + QStringLiteral("? = ?");
    return count + sign + formatInt(*amount) + QStringLiteral(" = ") + formatInt(ammoAdjustResult(current, mode, *amount));
}

AmmoAdjustState::AmmoAdjustState(qint64 current, AmmoAdjustMode mode, std::optional<qint64> initialAmount)
    : current_(current), mode_(mode)
{
    if (mode_ == AmmoAdjustMode::set)
        amountText_ = QString::number(current_);
    if (initialAmount)
        amountText_ = QString::number(*initialAmount);
}

bool AmmoAdjustState::setMode(AmmoAdjustMode mode)
{
    if (mode == mode_)
        return false;
    // With a count of 1,200, switching to set fills in "1200"; leaving set empties the text, or
    // that total would be taken as an amount to add or subtract.
    if (mode == AmmoAdjustMode::set)
        amountText_ = QString::number(current_);
    else if (mode_ == AmmoAdjustMode::set)
        amountText_.clear();
    mode_ = mode;
    return true;
}

std::optional<qint64> AmmoAdjustState::amount() const
{
    QString text = amountText_;
    text.remove(u',');
    bool ok = false;
    // "1,200" gives 1200; an empty text fails to parse and gives none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool AmmoAdjustState::canSave() const
{
    const std::optional<qint64> typed = amount();
    // Compares counts, not amounts: adding 0, or subtracting 5 from 0, changes nothing and cannot
    // be saved.
    return typed && !saving_ && ammoAdjustResult(current_, mode_, *typed) != current_;
}

bool AmmoAdjustState::goesBelowZero() const
{
    const std::optional<qint64> typed = amount();
    return mode_ == AmmoAdjustMode::subtract && typed && *typed > current_;
}

qint64 AmmoAdjustState::result() const
{
    const std::optional<qint64> typed = amount();
    return typed ? ammoAdjustResult(current_, mode_, *typed) : current_;
}

} // namespace ui
