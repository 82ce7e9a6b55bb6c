#!/usr/bin/env bash
# Writes settings databases with our engine and reads them back with mdbtools and mdb-reader.
# usage: run.sh builder SETTINGSDB REPO_ROOT MAKE_LONG_MEMO | run.sh access SETTINGSDB REPO_ROOT
set -euo pipefail
mode=$1
tool=$2
export REPO_ROOT=$3
make_long_memo=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$REPO_ROOT/../shared/fixtures/jet"
# mdb-reader comes from npm, not with the checkout (./test.sh installs it).
if ! node -e 'require.resolve(process.argv[1])' "$REPO_ROOT/node_modules/mdb-reader" 2>/dev/null; then
    echo "SKIP: needs mdb-reader from npm: run npm ci in $REPO_ROOT"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Dates as our engine shows them, in both readers; mdb-reader's Yes/No as 1/0, as mdb-export prints it.
export_table() { mdb-export -T '%Y-%m-%d %H:%M:%S' "$1" "$2"; }
field() {  # field FILE TABLE PASSWORD COLUMN -> value of the first row per mdb-reader ("null" for NULL)
    node "$here/read_mdb.js" "$@"
}

# Edits a copy with `settingsdb set` and checks both readers, each reading the file once: the named
# columns changed, nothing else.
edit_and_check() {  # FILE TABLE PASSWORD COLUMN=VALUE...
    local file=$1 table=$2 password=$3; shift 3
    export_table "$file" "$table" > "$work/before.csv"
    "$tool" set "$file" "$@" --table "$table" --password "$password" > /dev/null || fail "settingsdb set $* on $file"
    export_table "$file" "$table" > "$work/after.csv" || fail "mdb-export cannot read $file after the edit"
    node "$here/check_edit.js" "$work/before.csv" "$work/after.csv" "$file" "$table" "$password" "$@" ||
        fail "after settingsdb set $* on $file"
}

case $mode in
builder)
    for format in jet3 jet4; do
        db="$work/Variables-$format.dor"
        "$tool" create "$db" "--$format" --password tv5q06 > /dev/null
        [ "$(mdb-ver "$db")" = "$(echo $format | tr a-z A-Z)" ] || fail "mdb-ver of the $format file"
        [ "$(mdb-tables -1 "$db")" = "Variables" ] || fail "mdb-tables of the $format file"
        [ "$(mdb-export "$db" Variables)" = "$(printf 'CDPath,Practicetype,TermSelected,LevelSelected,HDPath,WinSys,CDDrive,CDDriveSpecified\n,,,,,,,')" ] ||
            fail "mdb-export of the new $format file"
        [ "$(node "$here/read_mdb.js" --password-of "$db" tv5q06)" = tv5q06 ] || fail "mdb-reader's getPassword on the $format file"
        edit_and_check "$db" Variables tv5q06 'CDPath=E:\' CDDrive=E CDDriveSpecified=1
        edit_and_check "$db" Variables tv5q06 'CDPath=C:\Program Files\Tavimo06\English\' Practicetype=En TermSelected=0 \
            LevelSelected=5 'HDPath=C:\Program Files\Tavimo06\' 'WinSys=C:\WINDOWS\system32'
        edit_and_check "$db" Variables tv5q06 'CDPath=E:\Science\' 'WinSys=D:\Windows – “System” €'
        # Refused edits leave the file as it was.
        cp "$db" "$work/copy"
        if "$tool" set "$db" "TermSelected=$(printf '%051d' 0)" --password tv5q06 2>/dev/null; then fail "an over-long value was accepted"; fi
        if "$tool" set "$db" CDDrive=F --password wrong 2>/dev/null; then fail "a wrong password was accepted"; fi
        cmp -s "$db" "$work/copy" || fail "a refused edit changed the $format file"

        # A typed settings table, as a course may ship it.
        typed="$work/Typed-$format.dor"
        decimal=(); [ $format = jet4 ] && decimal=(--column 'Share:Decimal(10,2)')
        "$tool" create "$typed" "--$format" --password tv5q06 --column ID:AutoNumber --column 'CDPath:Text(255)' \
            --column TermSelected:Integer --column LevelSelected:Byte --column CDDriveSpecified:YesNo \
            --column 'CDDrive:Text(1)' --column Installed:DateTime --column Fee:Currency --column Ratio:Double \
            --column Scale:Single --column Count:Long --column Notes:Memo --column 'Root:Char(3)' "${decimal[@]}" > /dev/null
        edit_and_check "$typed" Variables tv5q06 'CDPath=E:\' CDDrive=E CDDriveSpecified=1
        edit_and_check "$typed" Variables tv5q06 TermSelected=2 LevelSelected=5 'Installed=2006-09-04 08:30:00' \
            Fee=12.3456 Ratio=0.25 Scale=1.5 Count=-2147483648 'Notes=a memo – €' 'Root=E:\'
        edit_and_check "$typed" Variables tv5q06 CDDriveSpecified=0 TermSelected=-32768 LevelSelected=255 \
            'Installed=1899-12-30 00:00:00' Fee=-922337203685477.5808
        [ $format = jet4 ] && edit_and_check "$typed" Variables tv5q06 Share=-12345678.99
        [ "$(field "$typed" Variables tv5q06 ID)" = 1 ] || fail "the AutoNumber of the typed $format file"
        cp "$typed" "$work/copy"
        for refused in TermSelected=abc TermSelected=32768 CDDriveSpecified= Installed=04/09/2006 ID=2; do
            if "$tool" set "$typed" "$refused" --password tv5q06 2>/dev/null; then fail "$refused was accepted"; fi
        done
        cmp -s "$typed" "$work/copy" || fail "a refused edit changed the typed $format file"

        # A Memo value on a long-value page, replaced by one inside the row.
        memo="$work/Memo-$format.dor"
        "$make_long_memo" "$memo" $format tv5q06
        long="$(printf 'L%.0s' {1..600}) end"
        [ "$(field "$memo" Variables tv5q06 Notes)" = "$long" ] || fail "mdb-reader does not read the long memo of $format"
        export_table "$memo" Variables | grep -q "$long" || fail "mdb-export does not read the long memo of $format"
        edit_and_check "$memo" Variables tv5q06 'Notes=short now' TermSelected=2
        edit_and_check "$memo" Variables tv5q06 'Notes=and once more'
    done
    ;;
access)
    [ -d "$fixtures" ] || { echo "SKIP: needs the shared sample files in ../shared/fixtures/jet"; exit 77; }
    cp "$fixtures/V1997/overflowTestV1997.mdb" "$fixtures/V2000/withPasswordV2000.mdb" "$fixtures/V2000/overflowTestV2000.mdb" \
       "$fixtures/V1997/delColTestV1997.mdb" "$fixtures/V1997/testV1997.mdb" "$fixtures/V2000/testV2000.mdb" "$work/"
    chmod u+w "$work"/*.mdb
    j3="$work/overflowTestV1997.mdb"
    edit_and_check "$j3" Table1 "" "data1=$(printf 'L%.0s' {1..50})"                 # short to long
    edit_and_check "$j3" Table1 "" data1=s                                             # long to short
    edit_and_check "$j3" Table1 "" data1=t                                             # equal length
    edit_and_check "$j3" Table1 "" 'data3=was NULL' 'data5=€ – „Jet 3“ ÿ'             # NULL to text, beyond Latin-1
    edit_and_check "$j3" Table1 "" "data10=$(printf 'x%.0s' {1..50})" "data9=$(printf 'y%.0s' {1..50})" \
        "data8=$(printf 'z%.0s' {1..50})" "data7=$(printf 'w%.0s' {1..50})" "data6=$(printf 'v%.0s' {1..50})"  # row past 256 bytes
    edit_and_check "$work/delColTestV1997.mdb" Table1 "" 'data=longer than before' data2=
    # Yes/No, Byte, Integer, Long, Double, Date/Time and Currency columns of an Access-made table.
    edit_and_check "$work/testV1997.mdb" Table1 "" I=1 C=7 D=-5 E=-42 F=0.25 'G=2006-09-04 08:30:00' H=1234.5678
    edit_and_check "$work/testV2000.mdb" Table1 "" I=0 C=255 D=32767 E=2147483647 F=-2.5 'G=1999-12-31 23:59:59' H=-0.0001
    j4="$work/withPasswordV2000.mdb"
    edit_and_check "$j4" Table1 password "Data=$(printf 'D%.0s' {1..255})"
    edit_and_check "$j4" Table1 password 'Data=Ωμέγα € –'
    edit_and_check "$j4" Table1 password Data=One
    edit_and_check "$work/overflowTestV2000.mdb" Table1 "" data1=r1 'data3=row1col3 new' 'data10=widened row'
    cp "$j3" "$work/copy"
    if "$tool" set "$j3" 'data1=Ω' 2>/dev/null --password ""; then fail "a character outside code page 1252 was accepted"; fi
    cmp -s "$j3" "$work/copy" || fail "a refused edit changed the file"
    ;;
*) fail "unknown mode $mode" ;;
esac
echo "OK: $mode"
