/*
 * Builds the SQL that lays down the customers' search index. It makes two tables: one holds keys
 * by kind for each customer, the other lists the customers whose keys are still to be written.
 * Triggers on Acustom keep that list current, and indexes are added. SearchIndexSchemaStatements
 * picks the server or file form of the tables and triggers by cn.isServer(), then appends a tail
 * shared by both engines. The list must run in order, because later statements name tables made by
 * earlier ones.
 */
#include "app/data/SearchIndexSchema.h"

#include "syscom/sqlcipher/DbConnection.h"

namespace kv {

// skey leads, then kind, so a lookup by key and kind narrows on the index. The second index serves
// the deletes by custom_id that the update and delete triggers issue.
QStringList SearchKeyIndexStatements()
{
    return {QStringLiteral("create index ix_searchkey on CustomerSearchKey(skey, kind, custom_id)"),
            QStringLiteral("create index ix_searchkey_custom on CustomerSearchKey(custom_id)")};
}

// Names the same two indexes that SearchKeyIndexStatements makes, and "if exists" lets the drop
// succeed whether or not they are present.
QStringList DropSearchKeyIndexStatements()
{
    return {QStringLiteral("drop index if exists ix_searchkey"),
            QStringLiteral("drop index if exists ix_searchkey_custom")};
}

QStringList SearchIndexSchemaStatements(const vl::DbConnection &cn)
{
    QStringList sql;
    // A PostgreSQL trigger must call a function, so the bodies live in plpgsql functions. Collate
    // "C" gives skey byte-wise ordering. "return null" is allowed because an after-row trigger's
    // result is ignored.
    if (cn.isServer()) {
        sql << QStringLiteral("create table CustomerSearchKey (skey text collate \"C\" not null, kind integer not null,"
                              " custom_id bigint not null)")
            << QStringLiteral("create table CustomerSearchPending (custom_id bigint primary key)")
            << QStringLiteral("create or replace function kv_search_mark() returns trigger language plpgsql as $$"
                              " begin"
                              "  if tg_op = 'UPDATE' then delete from CustomerSearchKey where custom_id = old.ID; end if;"
                              "  insert into CustomerSearchPending(custom_id) values (new.ID) on conflict do nothing;"
                              "  return null;"
                              " end $$")
            << QStringLiteral("create or replace function kv_search_forget() returns trigger language plpgsql as $$"
                              " begin"
                              "  delete from CustomerSearchKey where custom_id = old.ID;"
                              "  delete from CustomerSearchPending where custom_id = old.ID;"
                              "  return null;"
                              " end $$")
            << QStringLiteral("create trigger kv_search_added after insert on Acustom for each row"
                              " execute function kv_search_mark()")
            << QStringLiteral("create trigger kv_search_changed after update of ID,number1,name1,jm,tel1,tel2,tel3,"
                              "mobile,homeTel on Acustom for each row execute function kv_search_mark()")
            << QStringLiteral("create trigger kv_search_removed after delete on Acustom for each row"
                              " execute function kv_search_forget()");
    } else {
        // SQLite triggers carry their bodies inline, and "insert or ignore" does the work of "on
        // conflict do nothing": a customer already pending stays listed once.
        sql << QStringLiteral("create table CustomerSearchKey (skey text not null, kind integer not null,"
                              " custom_id integer not null)")
            << QStringLiteral("create table CustomerSearchPending (custom_id integer primary key)")
            << QStringLiteral("create trigger kv_search_added after insert on Acustom begin"
                              " insert or ignore into CustomerSearchPending(custom_id) values(new.ID); end")
            << QStringLiteral("create trigger kv_search_changed after update of ID,number1,name1,jm,tel1,tel2,tel3,"
                              "mobile,homeTel on Acustom begin"
                              " delete from CustomerSearchKey where custom_id=old.ID;"
                              " insert or ignore into CustomerSearchPending(custom_id) values(new.ID); end")
            << QStringLiteral("create trigger kv_search_removed after delete on Acustom begin"
                              " delete from CustomerSearchKey where custom_id=old.ID;"
                              " delete from CustomerSearchPending where custom_id=old.ID; end");
    }
    // Shared by both engines. The key indexes are made while CustomerSearchKey is still empty. The
    // fill queues every existing customer, so an Acustom of 3 rows leaves 3 pending ids.
    // birthMonthDay and address are not in the trigger's column list, so changing them queues
    // nothing.
    sql << SearchKeyIndexStatements()
        // Every customer waits for its keys: they are written on first use, with a progress window.
        << QStringLiteral("insert into CustomerSearchPending(custom_id) select ID from Acustom")
        // The exact name ranks high; an address is found inside its text by a scan of this narrow index.
        << QStringLiteral("create index if not exists ix_acustom_name1 on Acustom(name1)")
        << QStringLiteral("create index if not exists ix_acustom_address on Acustom(address)");
    return sql;
}

}  // namespace kv
