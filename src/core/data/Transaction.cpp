/*
 * Ties a write transaction to a scope: it begins on construction and is rolled back by the
 * destructor unless commit() ran first.
 */
#include "core/data/Transaction.h"

#include "core/data/Database.h"

namespace lanshi {

Transaction::Transaction(const Database& db) : m_db(db), m_active(db.beginImmediate()) {}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // The flag is cleared before committing, so the destructor never rolls back after a commit or
    // after the explicit rollback below.
    m_active = false;
    if (m_db.commit())
        return true;
    m_db.rollback();
    return false;
}

} // namespace lanshi
