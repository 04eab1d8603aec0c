#pragma once

namespace lanshi {

class Database;

/// A write transaction (BEGIN IMMEDIATE) that is rolled back unless commit() succeeds.
class Transaction final {
public:
    explicit Transaction(const Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// False when the transaction could not be started (the failure has been reported).
    bool active() const { return m_active; }
    /// Commits; on failure the transaction is rolled back and false is returned.
    bool commit();

private:
    const Database& m_db;
    bool m_active = false;
};

} // namespace lanshi
