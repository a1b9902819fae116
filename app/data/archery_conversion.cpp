#include "app/data/archery_conversion.h"

namespace data {

void convertArcheryToBows(Connection&)
{
}

} // namespace data
