// The data module: the database connection, the cached specification list and the query
// objects through which the main window runs its statements.
#ifndef APP_TDM_H_
#define APP_TDM_H_

#include <QList>
#include <QObject>
#include <QString>

#include "dbx/field_def.h"

namespace dbx {
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TDataSource;
class TSQLConnection;
class TSQLDataSet;
class TSQLQuery;
}  // namespace dbx

// One instance per program (`DM`), created after the main window. Its components keep their
// design names as object names and belong to the module for its lifetime.
class TDM : public QObject {
  Q_OBJECT

 public:
  // Creates the components and opens the connection. Raises the connection's error
  // (dbx::EDatabaseError and subclasses) when the database cannot be reached; nothing is
  // left half-created in that case.
  explicit TDM(QObject* parent = nullptr);
  ~TDM() override;

  dbx::TSQLConnection* SQLConnection1;
  dbx::TSQLDataSet* SQLDS_Espec;
  dbx::TDataSetProvider* DSP_Espec;
  dbx::TClientDataSet* Especificacoes;
  dbx::TDataSource* DS_Espec;
  dbx::TSQLQuery* SQLQuery1;
  dbx::TSQLQuery* SQLQuery2;
  // A chain on ENSAIOS that is never opened: links are read and written with direct
  // statements.
  dbx::TSQLDataSet* SQLDS_Ensaios;
  dbx::TDataSetProvider* DSP_Ensaios;
  dbx::TClientDataSet* Ensaios;
  dbx::TDataSource* DS_Ensaios;

  // Code allocation before a row is inserted: the highest code in the database (0 on an
  // empty table) into MaiorCodigo.
  void EspecificacoesBeforeInsert(dbx::TDataSet& DataSet);
  // Fills the new row from the include panel's boxes (code MaiorCodigo + 1) and posts it.
  void EspecificacoesAfterInsert(dbx::TDataSet& DataSet);
  // Writes the pending changes to the database and re-reads the list at the same position.
  // A change the database does not take is never left pending: the list drops it (an
  // included row leaves the list, an altered one shows its values as fetched) and the
  // failure is raised, the database's own error or the text recorded against the change.
  // A failing re-read after the changes were written is raised as it is.
  void EspecificacoesAfterPost(dbx::TDataSet& DataSet);
  void EspecificacoesAfterDelete(dbx::TDataSet& DataSet);

  // How many times the pending changes have been written; a caller compares the figures
  // from before and after a post to tell a failed write from a failed re-read.
  int WrittenApplies() const { return writtenApplies_; }

 private:
  void createConnection();
  // Creates the chain SQLDS_<suffix> -> DSP_<suffix> -> `listName` -> DS_<suffix> over `sql`.
  void createChain(const QString& suffix, const QString& listName, const QString& sql,
                   const QList<dbx::TFieldDef>& fields, dbx::TSQLDataSet*& query,
                   dbx::TDataSetProvider*& provider, dbx::TClientDataSet*& list,
                   dbx::TDataSource*& source);
  void createSpecificationChain();
  void createLinkChain();
  void applyAndRefresh();
  void applyOrDropChanges();

  int writtenApplies_ = 0;
};

// The data module while it exists, else null.
extern TDM* DM;

// The designed command text of SQLDS_Espec: every specification, in test and text order.
extern const QString kSpecificationListSql;

#endif  // APP_TDM_H_
