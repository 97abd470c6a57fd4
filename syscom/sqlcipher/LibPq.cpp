/*
 * Opens libpq.so.5 at run time and fills a table of function pointers from its symbols, once per
 * process; Load hands out the table only when every symbol resolved, and otherwise gives the
 * reason for the failure.
 */
#include "syscom/sqlcipher/LibPq.h"

#include <dlfcn.h>

#include <type_traits>

namespace vl::libpq {

namespace {

struct Loaded {
    Functions functions{};
    bool ok = false;
    QString why;
};

Loaded load()
{
    Loaded l;
    // RTLD_LOCAL keeps libpq's symbols out of the global namespace, so they are reached only
    // through the table.
    void *handle = dlopen("libpq.so.5", RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        l.why = QString::fromLocal8Bit(dlerror());
        return l;
    }
    bool all = true;
    const auto resolve = [&](auto &function, const char *name) {
        // The pointer type comes from the member the reference names. A missing symbol leaves its
        // member null and records its name, so a later missing name replaces an earlier one in
        // `why`.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            all = false;
            l.why = QStringLiteral("libpq.so.5: %1").arg(QLatin1String(name));
        }
    };
    Functions &f = l.functions;
    resolve(f.connectdbParams, "PQconnectdbParams");
    resolve(f.errorMessage, "PQerrorMessage");
    resolve(f.status, "PQstatus");
    resolve(f.connectionNeedsPassword, "PQconnectionNeedsPassword");
    resolve(f.connectionUsedPassword, "PQconnectionUsedPassword");
    resolve(f.finish, "PQfinish");
    resolve(f.transactionStatus, "PQtransactionStatus");
    resolve(f.nfields, "PQnfields");
    resolve(f.ntuples, "PQntuples");
    resolve(f.getisnull, "PQgetisnull");
    resolve(f.getvalue, "PQgetvalue");
    resolve(f.getlength, "PQgetlength");
    resolve(f.pingParams, "PQpingParams");
    l.ok = all;
    return l;
}

}  // namespace

const Functions *Load(QString *why)
{
    static const Loaded loaded = load();  // once per process, thread-safe
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace vl::libpq
