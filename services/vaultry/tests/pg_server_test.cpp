// The PostgreSQL server the shared knowledge base's tests run against starts, serves on its
// socket only, and has the trigram extension.

#include "pg_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace vaultry::testing {
namespace {

TEST(PgServer, StartsOnItsSocketWithTheTrigramExtension) {
  PgServer server;
  PGconn* connection = PQconnectdb(server.Location().c_str());
  ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
  PGresult* result = PQexec(connection, "CREATE EXTENSION IF NOT EXISTS pg_trgm");
  EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(connection);
  PQclear(result);
  result = PQexec(connection, "SELECT setting FROM pg_settings WHERE name = 'listen_addresses'");
  ASSERT_EQ(PQresultStatus(result), PGRES_TUPLES_OK);
  EXPECT_STREQ(PQgetvalue(result, 0, 0), "");
  PQclear(result);
  PQfinish(connection);
}

}  // namespace
}  // namespace vaultry::testing
