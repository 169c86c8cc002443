#!/usr/bin/perl
# Writes a small table with the independent Perl XBase writer: every field type, a null row,
# a deleted row, accented text (code page 850) and, in the dBase IV variant, memos.
use strict;
use warnings;
use utf8;
use XBase;
use Encode qw(encode);

my ($file, $version) = @ARGV;
die "usage: xbase_write.pl FILE.DBF 3|4\n" unless $file && $version;
my $memo = $version == 4;
my @names = ('NOM', 'ELO', 'PTS', 'NE', 'ACTIF');
my @types = ('C', 'N', 'N', 'D', 'L');
my @lens = (20, 4, 5, 8, 1);
my @decs = (0, 0, 1, 0, 0);
if ($memo) { push @names, 'NOTE'; push @types, 'M'; push @lens, 10; push @decs, 0; }
(my $base = $file) =~ s/\.dbf$//i;  # XBase adds its own .dbf and .dbt
my $t = XBase->create(name => $base, field_names => \@names, field_types => \@types,
    field_lengths => \@lens, field_decimals => \@decs, version => ($memo ? 0x8B : 3)) or die XBase->errstr;
my $c = sub { encode('cp850', $_[0]) };
my @rows = (
    [$c->("Müller Zoë"), 1850, -2.5, '19601007', 1, "une note\r\nsur deux lignes"],
    [$c->("Émile"), 0, 0, '20240229', 0, ''],
    [undef, undef, undef, undef, undef, undef],
    [$c->("effacé"), 12, 1.5, '19991231', 1, 'x' x 2000],
);
my $i = 0;
for my $r (@rows) {
    my @v = @$r;
    pop @v unless $memo;
    $t->set_record($i++, @v) or die $t->errstr;
}
$t->delete_record(3);
$t->close;
