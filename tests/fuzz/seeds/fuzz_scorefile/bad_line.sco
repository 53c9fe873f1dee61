1002|1|Velko Fizzlo
Ada|900|
Bob|x|
Cid|12abc|
