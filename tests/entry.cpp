#include "entry.h"

#include <stdexcept>

namespace harness {

const Reader* reader(const Entry& entry) { return std::get_if<Reader>(&entry.reading); }

const Case& answering(const Entry& entry)
{
    for (const Case& row : *entry.table) {
        if (!row.output.empty()) {
            return row;
        }
    }
    throw std::runtime_error(entry.name + "'s table has no row that writes an answer");
}

} // namespace harness
