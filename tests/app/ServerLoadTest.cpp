// orvena --carica-archivi against a real PostgreSQL server (started for this
// test by tests/support/with-postgres.sh): the folder's archives loaded in one
// transaction and read back with psql; refusals write nothing. And no
// connection string is ever shown with its password.
#include "ServerAtlas.h"
#include "TempFolder.h"
#include "TestMain.h"

#include "core/archive/Archives.h"
#include "core/archive/AtlasServer.h"
#include "core/server/ServerConnection.h"

#include <QProcess>
#include <SQLiteCpp/SQLiteCpp.h>

using namespace orvena;
using orvena::test::psql;

namespace {

// The folder's two archives with what a load must carry: a datum table from
// before operations were chosen, reference points, a place written twice on
// its sheet, a name with a tab, a newline, a backslash and a quote, nulls,
// and a real that is a whole number in an integer field.
void writeAtlas(const QString& folder, const QString& badPlaceField = {}) {
    const QDir dir(folder);
    QVERIFY(createArchive(dir.filePath(Archives::kAreaFile), "AREA").isEmpty());
    QVERIFY(createArchive(dir.filePath(Archives::kLocalityFile), "localita").isEmpty());
    SQLite::Database areas(dir.filePath(Archives::kAreaFile).toStdString(),
                           SQLite::OPEN_READWRITE);
    areas.exec("INSERT INTO AREA VALUES ('Foglio A', 45.5, 9.25, 100, 3600, 200, 7200, "
               "'Foglio B', NULL, NULL, NULL), ('Foglio B', 45.1, 9.5, 1.0, 3600, 200, 7200, "
               "NULL, NULL, 'Foglio A', NULL)");
    areas.exec("CREATE TABLE AREA_DATUM (AREA TEXT NOT NULL PRIMARY KEY, DATUM TEXT)");
    areas.exec("INSERT INTO AREA_DATUM VALUES ('Foglio A', 'EPSG:4265')");
    areas.exec("CREATE TABLE AREA_CALIBRATION (AREA TEXT NOT NULL PRIMARY KEY, MODEL TEXT, "
               "GRID INTEGER, POINTS TEXT, BORDER TEXT, AXIS TEXT)");
    areas.exec("INSERT INTO AREA_CALIBRATION VALUES ('Foglio A', 'affine', 0, "
               "'[[1,2,\"g\",45,9]]', '[]', 'cola colo')");
    SQLite::Database places(dir.filePath(Archives::kLocalityFile).toStdString(),
                            SQLite::OPEN_READWRITE);
    places.exec("INSERT INTO localita VALUES "
                "('Foglio A', 'ROMA', 45, 20, 10, 9, 50, 5, 1.5, 2.25), "
                "('Foglio A', 'A' || char(9) || 'B' || char(10) || 'C\\D''E', "
                "  1, 2, 3, 4, 5, 6, -0.5, 1e-7), "
                "('Foglio A', 'ROMA', 45, 20, 10, 9, 50, 5, 3, 4), "
                "('Foglio B', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    if (!badPlaceField.isEmpty())
        places.exec(("UPDATE localita SET " + badPlaceField + " = 'dieci' WHERE rowid = 3")
                        .toStdString());
}

const QString kPlacesRead =
    "SELECT row_to_json(t) FROM (SELECT id, doppione, area, localita, lagr, lamn, lase, logr, "
    "lomn, lose, px, py FROM localita ORDER BY id) t";
const QString kAreasRead = "SELECT row_to_json(t) FROM (SELECT * FROM area ORDER BY id) t";
const QString kOthersRead =
    "SELECT row_to_json(d) FROM area_datum d UNION ALL "
    "SELECT row_to_json(c) FROM area_calibration c";
const QString kTables = "SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class "
                        "WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'";

struct Row {
    const char* tag;
    const char* before;     // SQL run on the database first
    const char* badField;   // a field of the third place made a text
    bool localityMissing;   // localita.mdb removed
    int exitCode;
    const char* message;    // what the program says (a part of it)
};

} // namespace
Q_DECLARE_METATYPE(Row)

class ServerLoadTest : public QObject {
    Q_OBJECT
private slots:
    void loadsInOneTransaction_data() {
        test::addRows<Row>({
            {"loaded", "", "", false, 0, "sono stati caricati 2 fogli e 4 località"},
            {"not-empty", "CREATE TABLE altro (x int)", "", false, 1, "non è vuoto"},
            {"not-empty-function", "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS 'SELECT 1'",
             "", false, 1, "non è vuoto"},
            {"text-in-integer", "", "LOSE", false, 1,
             "la località ROMA del foglio Foglio A ha nel campo LOSE il valore «dieci»"},
            {"text-in-real", "", "PY", false, 1, "nel campo PY il valore «dieci»"},
            {"missing-file", "", "", true, 1, "localita.mdb"},
        });
    }
    void loadsInOneTransaction() {
        QFETCH(Row, row);
        ORVENA_NEEDS_SERVER();
        const QString database = QStringLiteral("atlante_%1").arg(QTest::currentDataTag())
                                     .replace('-', '_');
        QCOMPARE(psql("postgres", "CREATE DATABASE " + database), QString());
        if (*row.before) QCOMPARE(psql(database, row.before), QString());
        const QString tablesBefore = psql(database, kTables);

        test::TempFolder folder;
        writeAtlas(folder.path(), row.badField);
        if (row.localityMissing) QVERIFY(QFile::remove(folder.file(Archives::kLocalityFile)));
        QProcess program;
        program.start(ORVENA_PROGRAM,
                      {"--carica-archivi", "dbname=" + database + " password=segreta"});
        QVERIFY(program.waitForFinished(60000));
        const QString said = QString::fromUtf8(program.readAllStandardOutput() +
                                               program.readAllStandardError());
        QCOMPARE(program.exitCode(), row.exitCode);
        QVERIFY2(said.contains(QString::fromUtf8(row.message)), qPrintable(said));
        QVERIFY2(!said.contains("segreta"), qPrintable(said));
        if (row.exitCode != 0) {
            QCOMPARE(psql(database, kTables), tablesBefore); // nothing written
            return;
        }

        QCOMPARE(psql(database, kAreasRead).split('\n'),
                 (QStringList{
                     "{'id':1,'area':'Foglio A','cola':45.5,'colo':9.25,'pxlao':100,"
                     "'seclao':3600,'pxloo':200,'secloo':7200,'nord':'Foglio B','est':null,"
                     "'sud':null,'ovest':null}",
                     "{'id':2,'area':'Foglio B','cola':45.1,'colo':9.5,'pxlao':1,"
                     "'seclao':3600,'pxloo':200,'secloo':7200,'nord':null,'est':null,"
                     "'sud':'Foglio A','ovest':null}"}));
        QCOMPARE(psql(database, kPlacesRead).split('\n'),
                 (QStringList{
                     "{'id':1,'doppione':0,'area':'Foglio A','localita':'ROMA','lagr':45,"
                     "'lamn':20,'lase':10,'logr':9,'lomn':50,'lose':5,'px':1.5,'py':2.25}",
                     "{'id':2,'doppione':0,'area':'Foglio A','localita':'A\\tB\\nC\\\\D'E',"
                     "'lagr':1,'lamn':2,'lase':3,'logr':4,'lomn':5,'lose':6,'px':-0.5,"
                     "'py':1e-07}",
                     "{'id':3,'doppione':1,'area':'Foglio A','localita':'ROMA','lagr':45,"
                     "'lamn':20,'lase':10,'logr':9,'lomn':50,'lose':5,'px':3,'py':4}",
                     "{'id':4,'doppione':0,'area':'Foglio B','localita':null,'lagr':null,"
                     "'lamn':null,'lase':null,'logr':null,'lomn':null,'lose':null,"
                     "'px':null,'py':null}"}));
        QCOMPARE(psql(database, kOthersRead).split('\n'),
                 (QStringList{
                     "{'area':'Foglio A','datum':'EPSG:4265','operazione':null}",
                     "{'area':'Foglio A','model':'affine','grid':0,"
                     "'points':'[[1,2,\\'g\\',45,9]]','border':'[]','axis':'cola colo'}"}));
        // The server keeps a place's name unique on its sheet from now on, and
        // folds only A-Z as the files did.
        QVERIFY(psql(database, "INSERT INTO localita (area, localita) VALUES ('Foglio A', "
                               "'ROMA')")
                    .contains("localita_nome_unico"));
        QCOMPARE(psql(database, "SELECT count(*) FROM localita WHERE orvena_nocase(area) = "
                                "orvena_nocase('FOGLIO a')"),
                 QString("3"));
        QCOMPARE(psql(database, "SELECT orvena_nocase('ÀÈRoma_')"), QString("ÀÈroma_"));

        // A second load into the same database is refused.
        program.start(ORVENA_PROGRAM, {"--carica-archivi", "dbname=" + database});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(psql(database, "SELECT count(*) FROM localita"), QString("4"));
    }

    void connectionShownWithoutPassword_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("shown");
        QTest::newRow("keywords") << "host=db.example.org password=segreta dbname=atlante"
                                  << "dbname=atlante host=db.example.org";
        QTest::newRow("quoted") << "password='se greta' service=atlante sslmode=require"
                                << "service=atlante sslmode=require";
        QTest::newRow("uri") << "postgresql://anna:segreta@db.example.org/atlante"
                             << "user=anna dbname=atlante host=db.example.org";
        QTest::newRow("unreadable") << "host=x password=segreta 'broken"
                                    << "host=x password=*** 'broken";
    }
    void connectionShownWithoutPassword() {
        QFETCH(QString, connection);
        QFETCH(QString, shown);
        QCOMPARE(server::Connection::shown(connection), shown);
    }

    // Which server an atlas names: the command line over the file beside the
    // sheets, whose first line that is neither blank nor a comment counts; a
    // file naming a password is refused.
    void serverSetting_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no-file") << QString() << "" << "" << "";
        QTest::newRow("first-line") << "# atlante\n\n  service=atlante \nhost=x\n" << ""
                                    << "service=atlante" << "";
        QTest::newRow("command-line-wins") << "service=atlante" << "dbname=prova"
                                           << "dbname=prova" << "";
        QTest::newRow("password") << "host=x password=segreta" << "" << ""
                                  << "contiene una password";
        QTest::newRow("uri-password") << "postgresql://anna:segreta@x/atlante" << "" << ""
                                      << "contiene una password";
        QTest::newRow("only-comments") << "# niente\n" << "" << "" << "";
    }
    void serverSetting() {
        QFETCH(QString, file);
        QFETCH(QString, commandLine);
        QFETCH(QString, connection);
        QFETCH(QString, problem);
        test::TempFolder folder;
        if (!file.isNull()) {
            QFile f(folder.file(atlasserver::kSettingFile));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.toUtf8());
        }
        atlasserver::setFromCommandLine(commandLine);
        const atlasserver::Setting setting = atlasserver::of(folder.path());
        atlasserver::setFromCommandLine({});
        QCOMPARE(setting.connection, connection);
        QVERIFY2(problem.isEmpty() ? setting.problem.isEmpty() : setting.problem.contains(problem),
                 qPrintable(setting.problem));
        QVERIFY(!setting.problem.contains("segreta"));
    }

    void unreachableServerNamedWithoutPassword() {
        test::TempFolder folder;
        writeAtlas(folder.path());
        QProcess program;
        program.start(ORVENA_PROGRAM,
                      {"--carica-archivi",
                       "host=" + folder.path() + " port=1 password=segreta dbname=atlante"});
        QVERIFY(program.waitForFinished(60000));
        const QString said = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(said.startsWith("Il server dbname=atlante host=" + folder.path() +
                                 " port=1 non è raggiungibile"),
                 qPrintable(said));
        QVERIFY(!said.contains("segreta"));
    }
};

ORVENA_TEST_MAIN(ServerLoadTest)
#include "ServerLoadTest.moc"
