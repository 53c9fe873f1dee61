1002|1|Velko Fizzlo
Ada|900|x
ef82aa0aec3b86fea82c82bf3798e447