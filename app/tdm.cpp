/*
 * Builds the data module: one connection, two chains of query, provider, client dataset and data
 * source, and two free query objects. The constructor opens the connection last. The specification
 * list's handlers take a new code before an insert, then fill and post the new row. After each
 * post or delete, they write the cached changes to the database and re-read the list.
 * `writtenApplies_` counts only the writes that raised nothing and had no refused change.
 */
#include "tdm.h"

#include "app_globals.h"
#include "dbx/client_data_set.h"
#include "dbx/data_set_provider.h"
#include "dbx/data_source.h"
#include "dbx/database_error.h"
#include "dbx/database_location.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_query.h"
#include "painel_incluir.h"
#include "tform1.h"
#include "tmemo.h"

TDM* DM = nullptr;

const QString kSpecificationListSql = QStringLiteral(
    "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES order by ENSAIO, "
    "ESPECIFICACAO");

namespace {

// Where the database lives unless ESPECIFICACOES_DATABASE says otherwise.
const QString kDatabase = QStringLiteral("127.0.0.1:/var/lib/narvesta/dados/narvesta.bd");

// Field definitions are given to both the query and the client dataset of the chain. String fields
// carry their length; the integer field carries 0.
const QList<dbx::TFieldDef> kSpecificationFields = {
    {QStringLiteral("CODIGOESPEC"), dbx::FieldType::kInteger, 0, true},
    {QStringLiteral("ENSAIO"), dbx::FieldType::kString, 100, false},
    {QStringLiteral("ESPECIFICACAO"), dbx::FieldType::kString, 250, false},
};

const QList<dbx::TFieldDef> kLinkFields = {
    {QStringLiteral("CODIGOCOMP"), dbx::FieldType::kString, 10, false},
    {QStringLiteral("CODIGOESPEC"), dbx::FieldType::kInteger, 0, false},
};

}  // namespace

TDM::TDM(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DM"));
  createConnection();
  // The chains and the queries all use SQLConnection1, so the connection object is created first.
  createSpecificationChain();
  createLinkChain();
  SQLQuery1 = new dbx::TSQLQuery(QStringLiteral("SQLQuery1"), this);
  SQLQuery1->setSQLConnection(SQLConnection1);
  SQLQuery2 = new dbx::TSQLQuery(QStringLiteral("SQLQuery2"), this);
  SQLQuery2->setSQLConnection(SQLConnection1);
  // The connection is opened once every component exists; a failure leaves the constructor
  // and the children are freed with the half-built module.
  SQLConnection1->setConnected(true);
  // DM is set only after the connection has opened, so a failed open leaves DM null.
  DM = this;
}

TDM::~TDM() {
  // The global is cleared only if it still points at this module.
  if (DM == this)
    DM = nullptr;
}

void TDM::createConnection() {
  SQLConnection1 = new dbx::TSQLConnection(QStringLiteral("SQLConnection1"), this);
  SQLConnection1->setConnectionName(QStringLiteral("NRVDADOS"));
  SQLConnection1->setDriverName(QStringLiteral("Interbase"));
  SQLConnection1->setGetDriverFunc(QStringLiteral("getSQLDriverINTERBASE"));
  SQLConnection1->setLoginPrompt(false);
  // Parameters are name=value lines. The database location comes from databaseFromEnvironment,
  // with kDatabase as its fallback.
  SQLConnection1->setParams({
      QStringLiteral("DriverName=Interbase"),
      QStringLiteral("Database=") + dbx::databaseFromEnvironment(kDatabase),
      QStringLiteral("User_Name=sysdba"),
      QStringLiteral("Password=plumbfern"),
      QStringLiteral("RoleName=RoleName"),
      QStringLiteral("ServerCharSet="),
      QStringLiteral("SQLDialect=3"),
      QStringLiteral("BlobSize=-1"),
      QStringLiteral("CommitRetain=False"),
      QStringLiteral("WaitOnLocks=True"),
      QStringLiteral("ErrorResourceFile="),
      QStringLiteral("LocaleCode=0000"),
      QStringLiteral("Interbase TransIsolation=ReadCommited"),
      QStringLiteral("Trim Char=False"),
  });
}

// Stores the four new components through the caller's pointer references; each one is a child of
// the module.
void TDM::createChain(const QString& suffix, const QString& listName, const QString& sql,
                      const QList<dbx::TFieldDef>& fields, dbx::TSQLDataSet*& query,
                      dbx::TDataSetProvider*& provider, dbx::TClientDataSet*& list,
                      dbx::TDataSource*& source) {
  query = new dbx::TSQLDataSet(QStringLiteral("SQLDS_") + suffix, this);
  query->setSQLConnection(SQLConnection1);
  query->setCommandText(sql);
  query->setPersistentFields(fields);
  provider = new dbx::TDataSetProvider(QStringLiteral("DSP_") + suffix, this);
  provider->setDataSet(query);
  list = new dbx::TClientDataSet(listName, this);
  list->setProvider(provider);
  list->setPersistentFields(fields);
  source = new dbx::TDataSource(QStringLiteral("DS_") + suffix, this);
  source->setDataSet(list);
}

void TDM::createSpecificationChain() {
  createChain(QStringLiteral("Espec"), QStringLiteral("Especificacoes"), kSpecificationListSql,
              kSpecificationFields, SQLDS_Espec, DSP_Espec, Especificacoes, DS_Espec);
  // The handlers are lambdas that call the module's members; the dataset is a child of the module,
  // so it never outlives them.
  Especificacoes->setBeforeInsert(
      [this](dbx::TDataSet& DataSet) { EspecificacoesBeforeInsert(DataSet); });
  Especificacoes->setAfterInsert(
      [this](dbx::TDataSet& DataSet) { EspecificacoesAfterInsert(DataSet); });
  Especificacoes->setAfterPost(
      [this](dbx::TDataSet& DataSet) { EspecificacoesAfterPost(DataSet); });
  Especificacoes->setAfterDelete(
      [this](dbx::TDataSet& DataSet) { EspecificacoesAfterDelete(DataSet); });
}

void TDM::createLinkChain() {
  createChain(QStringLiteral("Ensaios"), QStringLiteral("Ensaios"),
              QStringLiteral("select CODIGOCOMP, CODIGOESPEC from ENSAIOS"), kLinkFields,
              SQLDS_Ensaios, DSP_Ensaios, Ensaios, DS_Ensaios);
}

void TDM::EspecificacoesBeforeInsert(dbx::TDataSet& /*DataSet*/) {
  SQLQuery2->close();
  // The highest code is read from the table itself, not from the cached list. SQLQuery2 is closed
  // before and after, so it is free for the next statement.
  SQLQuery2->setSQL(QStringLiteral("Select Max(CODIGOESPEC) as MAIORCODIGO from ESPECIFICACOES"));
  SQLQuery2->open();
  MaiorCodigo = SQLQuery2->fieldByName(QStringLiteral("MAIORCODIGO")).asInteger();
  SQLQuery2->close();
}

void TDM::EspecificacoesAfterInsert(dbx::TDataSet& DataSet) {
  // For example, if the highest code in the table is 7, the new row gets 8; on an empty table it
  // gets 1.
  DataSet.fieldByName(QStringLiteral("CODIGOESPEC")).setAsInteger(MaiorCodigo + 1);
  DataSet.fieldByName(QStringLiteral("ENSAIO")).setAsString(Form1->PainelIncluir->chosenTestName());
  DataSet.fieldByName(QStringLiteral("ESPECIFICACAO"))
      .setAsString(Form1->PainelIncluir->Memo1->text());
  // Posting fires AfterPost, which writes the new row to the database and re-reads the list.
  DataSet.post();
}

void TDM::EspecificacoesAfterPost(dbx::TDataSet& /*DataSet*/) {
  applyAndRefresh();
}

void TDM::EspecificacoesAfterDelete(dbx::TDataSet& /*DataSet*/) {
  applyAndRefresh();
}

void TDM::applyAndRefresh() {
  // The re-read runs only when the write raised nothing. So WrittenApplies has already grown
  // before a failing re-read, but not before a failing write.
  applyOrDropChanges();
  Especificacoes->refresh();
}

void TDM::applyOrDropChanges() {
  // A change kept pending would be sent again behind the user's back with the next apply and
  // would block every refresh: whatever the database did not take is dropped here, and the
  // user decides again with the values still on screen.
  int failures = 0;
  try {
    // The returned count is the number of changes the database refused; 0 means every change was
    // written.
    failures = Especificacoes->applyUpdates(-1);
  } catch (...) {
    // A raised write error first drops every pending change and is then passed on unchanged.
    Especificacoes->cancelUpdates();
    throw;
  }
  if (failures > 0) {
    // The recorded text is read before cancelUpdates discards the changes it belongs to.
    const QString failure = Especificacoes->updateErrorText();
    Especificacoes->cancelUpdates();
    throw dbx::EDatabaseError(failure);
  }
  // This is reached only when no change was refused and nothing was raised.
  ++writtenApplies_;
}
