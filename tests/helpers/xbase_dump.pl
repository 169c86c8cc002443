#!/usr/bin/perl
# Dumps a dBase table with the independent Perl XBase reader, in gambetto-cli dbf-dump's line format:
# record number (with '*' when deleted), then each field after a tab. Texts are read as code page 850.
use strict;
use warnings;
use XBase;
use Encode qw(decode encode);

my $file = shift or die "usage: xbase_dump.pl FILE.DBF\n";
my $table = XBase->new(name => $file, ignorememo => 0) or die XBase->errstr;
binmode STDOUT, ':raw';
my @types = map { $table->field_type($_) } $table->field_names;
for my $i (0 .. $table->last_record) {
    my @row = $table->get_record($i);
    my $deleted = shift @row;
    my @out = (($deleted ? '*' : '') . ($i + 1));
    for my $k (0 .. $#types) {
        my ($t, $v) = ($types[$k], $row[$k]);
        if (!defined $v) { push @out, ''; next; }
        if ($t eq 'C' || $t eq 'M') {
            $v =~ s/ +$// if $t eq 'C';
            $v = decode('cp850', $v);
            if ($t eq 'M') { $v =~ s/\\/\\\\/g; $v =~ s/\t/\\t/g; $v =~ s/\r/\\r/g; $v =~ s/\n/\\n/g; }
            push @out, encode('UTF-8', $v);
        } elsif ($t eq 'N' || $t eq 'F') {
            push @out, ($v eq '' ? '' : 0 + $v);
        } elsif ($t eq 'D') {
            push @out, ($v =~ /^(\d{4})(\d\d)(\d\d)$/ ? "$1-$2-$3" : '');
        } elsif ($t eq 'L') {
            push @out, ($v ? 'T' : 'F');
        } else {
            push @out, $v;
        }
    }
    print join("\t", @out), "\n";
}
